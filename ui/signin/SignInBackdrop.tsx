import type { CSSProperties, ReactNode } from 'react';

// A faint white glow from the top centre and a 1 px white grid every 40 px at 3 % opacity.
const glow: CSSProperties = {
  background: 'radial-gradient(ellipse 80% 55% at 50% 0%, rgba(255, 255, 255, 0.09), transparent 70%)',
};
const grid: CSSProperties = {
  opacity: 0.03,
  backgroundImage:
    'linear-gradient(to right, #ffffff 1px, transparent 1px), linear-gradient(to bottom, #ffffff 1px, transparent 1px)',
  backgroundSize: '40px 40px',
};

/** The dark page behind both sign-in cards, with its content centred. */
export function SignInBackdrop({ children }: { children: ReactNode }) {
  return (
    <div className="relative flex min-h-screen flex-col items-center justify-center overflow-hidden bg-[#121212] px-4 py-6 font-inter text-white">
      <div aria-hidden="true" className="pointer-events-none absolute inset-0" style={glow} />
      <div aria-hidden="true" className="pointer-events-none absolute inset-0" style={grid} />
      <main className="relative z-10 w-full max-w-md">{children}</main>
    </div>
  );
}
