import { CircleAlert } from 'lucide-react';

/** The red box with the reason a review was denied. */
export function DenialBox({ reason }: { reason: string }) {
  return (
    <div role="note" className="flex flex-col gap-2 rounded-xl border border-red-500/30 bg-red-500/10 p-4">
      <span className="flex items-center gap-2 font-mono text-xs font-semibold tracking-wider text-red-400">
        <CircleAlert aria-hidden="true" className="h-4 w-4" />
        Authorization Denied
      </span>
      <p className="text-sm whitespace-pre-wrap text-red-200">{reason}</p>
    </div>
  );
}
