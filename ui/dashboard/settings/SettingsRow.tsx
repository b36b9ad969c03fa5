import { ChevronRight, type LucideIcon } from 'lucide-react';

interface SettingsRowProps {
  icon: LucideIcon;
  label: string;
  onClick: () => void;
  danger?: boolean;
}

export function SettingsRow({ icon: Icon, label, onClick, danger = false }: SettingsRowProps) {
  const tone = danger ? 'text-[#ff6568]' : 'text-[#888]';
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex w-full items-center gap-3 border-b border-white/5 px-4 py-3.5 text-left transition-colors last:border-b-0 hover:bg-white/[0.03]"
    >
      <Icon className={`h-4 w-4 shrink-0 ${tone}`} aria-hidden="true" />
      <span className={`flex-1 text-sm ${danger ? 'text-[#ff6568]' : 'text-white'}`}>{label}</span>
      <ChevronRight className="h-4 w-4 shrink-0 text-[#444]" aria-hidden="true" />
    </button>
  );
}
