// Shared looks of the dialogs' buttons.
export const DIALOG_BUTTON =
  'w-full rounded-lg border border-white/10 py-2.5 font-mono text-xs tracking-widest text-[#EAEAEA] transition-colors hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-40';
export const DIALOG_PRIMARY_BUTTON =
  'w-full rounded-lg bg-white py-2.5 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40';
export const DIALOG_DANGER_BUTTON =
  'w-full rounded-lg bg-[#ff6568] py-2.5 font-mono text-xs font-medium tracking-widest text-black transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40';
