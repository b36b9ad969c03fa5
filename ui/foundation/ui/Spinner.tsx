import { Loader2 } from 'lucide-react';

interface SpinnerProps {
  /** Tailwind size classes, such as "h-4 w-4". */
  className?: string;
}

/** A turning ring for work in progress; decorative, so screen readers skip it. */
export function Spinner({ className = 'h-4 w-4' }: SpinnerProps) {
  return <Loader2 aria-hidden="true" className={`${className} animate-spin`} />;
}
