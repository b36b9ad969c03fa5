// Placeholder blocks laid out like the home view while the account loads.

function Block({ className }: { className: string }) {
  return <div className={`animate-pulse rounded bg-white/10 ${className}`} />;
}

export function LoadingSkeleton() {
  return (
    <div data-testid="loading-skeleton" aria-busy="true" aria-label="Loading" className="flex flex-col gap-8 pb-20">
      <div className="flex flex-col gap-3">
        <Block className="h-px w-12" />
        <Block className="h-3 w-32" />
        <Block className="h-10 w-3/4 max-w-md" />
      </div>
      <div className="flex h-32 flex-col justify-between rounded-xl border border-white/5 p-5">
        <Block className="h-4 w-1/3" />
        <Block className="h-3 w-1/2" />
        <Block className="h-7 w-28" />
      </div>
      <div className="flex items-center justify-between">
        <Block className="h-6 w-40" />
        <Block className="h-8 w-28" />
      </div>
      <div className="flex h-[300px] flex-col justify-between rounded-xl border border-white/5 p-5">
        {[0, 1, 2, 3, 4].map((line) => (
          <Block key={line} className="h-px w-full" />
        ))}
      </div>
    </div>
  );
}
