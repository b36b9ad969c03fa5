// The placeholder bars shown while the thread list loads.
export function PulsingBars({ opacities, height }: { opacities: number[]; height: string }) {
  return (
    <div className="flex flex-col gap-3" role="status" aria-label="Loading threads">
      {opacities.map((opacity) => (
        <div key={opacity} className={`${height} animate-pulse rounded bg-white/10`} style={{ opacity }} />
      ))}
    </div>
  );
}
