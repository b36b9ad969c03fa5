// A faint film of fractal noise over the whole window; it never takes the pointer.
const NOISE_SVG =
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 200' preserveAspectRatio='none'>" +
  "<filter id='noise'><feTurbulence type='fractalNoise' baseFrequency='0.65' numOctaves='3' stitchTiles='stitch'/></filter>" +
  "<rect width='100%' height='100%' filter='url(#noise)'/></svg>";

export const NOISE_TEXTURE = `url("data:image/svg+xml,${encodeURIComponent(NOISE_SVG)}")`;

export function NoiseOverlay() {
  return (
    <div
      aria-hidden="true"
      data-testid="noise-overlay"
      className="pointer-events-none fixed inset-0 z-[100] opacity-[0.035]"
      style={{ backgroundImage: NOISE_TEXTURE, backgroundSize: '100% 100%' }}
    />
  );
}
