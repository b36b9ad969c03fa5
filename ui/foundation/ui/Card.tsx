import type { ReactNode } from 'react';

interface CardProps {
  children: ReactNode;
  /** Extra classes: the card's background tint, gaps and the like. */
  className?: string;
}

/** A rounded panel with a faint border, the box of the dashboard's sections. */
export function Card({ children, className = '' }: CardProps) {
  return <section className={`rounded-xl border border-white/5 p-5 md:p-6 ${className}`}>{children}</section>;
}
