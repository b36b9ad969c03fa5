import type { ReactNode } from 'react';
import { settings } from '../foundation/platform/settings';

interface SignInCardProps {
  title: string;
  subtitle: ReactNode;
  children: ReactNode;
}

/** The translucent card with the product logo, the title and the subtitle. */
export function SignInCard({ title, subtitle, children }: SignInCardProps) {
  return (
    <div className="rounded-2xl border border-white/10 bg-black/40 px-8 py-7 shadow-2xl backdrop-blur-xl">
      <img src={settings.pictures.productLogo} alt="Logo" className="mx-auto h-16 w-auto" />
      <h1 className="mt-4 text-center font-montserrat text-3xl font-bold text-white">{title}</h1>
      <p className="mt-2 text-center text-sm text-gray-400">{subtitle}</p>
      <div className="mt-6 space-y-4">{children}</div>
    </div>
  );
}
