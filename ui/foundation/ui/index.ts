// The shared widget kit and the page-wide look (fonts, base style sheet).
export { PrimaryButton, type PrimaryButtonLook } from './PrimaryButton';
export { TextField, type TextFieldLook } from './TextField';
export { DialogShell } from './DialogShell';
export { useDialogFocus } from './useDialogFocus';
export { useFocusRescue } from './useFocusRescue';
export { YesNoRow } from './YesNoRow';
export { DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON, DIALOG_DANGER_BUTTON } from './dialogButtons';
export { Card } from './Card';
export { Spinner } from './Spinner';
export { useWideWindow } from './useWideWindow';
