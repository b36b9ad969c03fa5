import { Spinner } from '../foundation/ui';

/** Shown while a tool's code is fetched on its first entry. */
export function ToolLoading() {
  return (
    <div role="status" aria-label="Loading tool" className="flex h-full min-h-40 w-full items-center justify-center text-[#888]">
      <Spinner className="h-6 w-6" />
    </div>
  );
}
