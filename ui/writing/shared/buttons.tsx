// The two button looks of the writing tools: the main action and the quiet one beside it.
import type { ButtonHTMLAttributes } from 'react';

type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement>;

const base =
  'rounded-lg px-5 py-2.5 font-mono text-xs font-medium tracking-wider uppercase transition-colors disabled:cursor-not-allowed disabled:opacity-40';

export function PrimaryButton({ className, ...props }: ButtonProps) {
  return <button type="button" className={`${base} bg-white text-black hover:bg-[#dcdcdc] ${className ?? ''}`} {...props} />;
}

export function QuietButton({ className, ...props }: ButtonProps) {
  return (
    <button
      type="button"
      className={`${base} border border-white/15 text-[#eaeaea] hover:border-white/40 hover:bg-white/5 ${className ?? ''}`}
      {...props}
    />
  );
}

/** "Back" and a screen's submit button, at the right under the screen. */
export function ScreenButtons({ children }: { children: React.ReactNode }) {
  return <div className="flex justify-end gap-3">{children}</div>;
}
