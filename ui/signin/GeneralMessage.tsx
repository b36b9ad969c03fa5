/** The screen-wide message in a red-tinted box; nothing while it is empty. */
export function GeneralMessage({ text }: { text: string }) {
  if (text === '') return null;
  return (
    <div role="alert" className="rounded-lg border border-red-500/30 bg-red-500/10 px-4 py-3 text-sm text-red-400">
      {text}
    </div>
  );
}
