import { DIALOG_BUTTON, DIALOG_DANGER_BUTTON, DIALOG_PRIMARY_BUTTON } from './dialogButtons';

interface YesNoRowProps {
  onYes: () => void;
  onNo: () => void;
  /** 'danger' paints "Yes" red, for actions that cannot be undone. */
  tone?: 'primary' | 'danger';
  /** "Yes" cannot be pressed (its action is already running). */
  yesDisabled?: boolean;
}

/** The "Yes" and "No" buttons side by side at the foot of a confirmation dialog. */
export function YesNoRow({ onYes, onNo, tone = 'primary', yesDisabled = false }: YesNoRowProps) {
  return (
    <div className="flex w-full gap-2">
      <button
        type="button"
        disabled={yesDisabled}
        className={tone === 'danger' ? DIALOG_DANGER_BUTTON : DIALOG_PRIMARY_BUTTON}
        onClick={onYes}
      >
        Yes
      </button>
      {/* The safe choice takes focus when the dialog opens. */}
      <button type="button" data-autofocus className={DIALOG_BUTTON} onClick={onNo}>
        No
      </button>
    </div>
  );
}
