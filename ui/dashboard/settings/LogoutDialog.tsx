import { LogOut } from 'lucide-react';
import { DialogShell } from './DialogShell';
import { DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON } from './dialogButtons';

interface LogoutDialogProps {
  onConfirm: () => void;
  onCancel: () => void;
}

export function LogoutDialog({ onConfirm, onCancel }: LogoutDialogProps) {
  return (
    <DialogShell label="Logout">
      <LogOut className="h-8 w-8 text-[#888]" aria-hidden="true" />
      <h3 className="font-display text-lg font-medium text-white">Are You Sure?</h3>
      <div className="flex w-full gap-2">
        <button type="button" className={DIALOG_PRIMARY_BUTTON} onClick={onConfirm}>
          Yes
        </button>
        <button type="button" className={DIALOG_BUTTON} onClick={onCancel}>
          No
        </button>
      </div>
    </DialogShell>
  );
}
