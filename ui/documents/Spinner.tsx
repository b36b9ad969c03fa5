/** A small turning ring for work in progress; "dark" for use on a white button. */
export function Spinner({ size = 16, tone = 'light' }: { size?: number; tone?: 'light' | 'dark' }) {
  const colours = tone === 'light' ? 'border-white/20 border-t-white' : 'border-black/20 border-t-black';
  return <span aria-hidden="true" className={`inline-block animate-spin rounded-full border-2 ${colours}`} style={{ width: size, height: size }} />;
}
