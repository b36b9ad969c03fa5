import { Activity } from 'lucide-react';

export function AccountErrorBanner() {
  return (
    <div role="alert" className="flex w-full shrink-0 items-center gap-3 border-b border-red-500/20 bg-red-500/10 px-4 py-2 text-red-300 md:px-8">
      <Activity className="h-4 w-4 shrink-0" aria-hidden="true" />
      <p className="font-mono text-[11px] leading-relaxed">
        There was an issue loading your account information. Try reloading, or contact us if the problem persists.
      </p>
    </div>
  );
}
