import { LogOut } from 'lucide-react';
import { DialogShell, YesNoRow } from '../../foundation/ui';

interface LogoutDialogProps {
  onConfirm: () => void;
  onCancel: () => void;
}

export function LogoutDialog({ onConfirm, onCancel }: LogoutDialogProps) {
  return (
    <DialogShell label="Logout" onCancel={onCancel}>
      <LogOut className="h-8 w-8 text-[#888]" aria-hidden="true" />
      <h3 className="font-display text-lg font-medium text-white">Are You Sure?</h3>
      <YesNoRow onYes={onConfirm} onNo={onCancel} />
    </DialogShell>
  );
}
