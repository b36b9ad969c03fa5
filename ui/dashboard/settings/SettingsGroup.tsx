import type { ReactNode } from 'react';

interface SettingsGroupProps {
  title: string;
  children: ReactNode;
}

export function SettingsGroup({ title, children }: SettingsGroupProps) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="px-1 font-mono text-[10px] tracking-widest text-[#888] uppercase">{title}</h3>
      <div className="overflow-hidden rounded-xl border border-white/[0.08] bg-[#151515]">{children}</div>
    </section>
  );
}
