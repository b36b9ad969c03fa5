import { GoogleMark } from './GoogleMark';

interface GoogleButtonProps {
  onClick: () => void;
  disabled?: boolean;
}

export function GoogleButton({ onClick, disabled = false }: GoogleButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className="flex w-full items-center justify-center gap-3 rounded-lg border border-white/10 bg-[#1a1a1a] py-2.5 font-medium text-white transition-colors hover:border-white/20 hover:bg-[#222222] disabled:cursor-not-allowed disabled:opacity-60"
    >
      <GoogleMark />
      Google
    </button>
  );
}
