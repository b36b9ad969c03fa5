/** Shown while the tool's request is under way: a spinning ring, a heading and a line. */
export function ProcessingScreen({ heading, line }: { heading: string; line: string }) {
  return (
    <div role="status" className="flex flex-col items-center gap-6 py-16">
      <div className="h-14 w-14 animate-spin rounded-full border-4 border-[#333] border-t-white" aria-hidden="true" />
      <div className="flex flex-col items-center gap-2 text-center">
        <h2 className="font-display text-xl font-medium text-white">{heading}</h2>
        <p className="font-mono text-xs text-[#888]">{line}</p>
      </div>
    </div>
  );
}
