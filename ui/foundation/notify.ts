// Failures are reported where they happen, through these calls only, so every view
// reports the same way and tests watch one place: a blocking message box, a blocking
// Yes/No question, and a line in the diagnostic console log (with or without a prefix).

/** A blocking message box with a fixed text. */
export function showMessage(text: string): void {
  window.alert(text);
}

/** A blocking confirmation; true when the user chose OK. */
export function askToConfirm(text: string): boolean {
  return window.confirm(text);
}

/** A diagnostic console line with the error alone, where no prefix is written. */
export function logError(error: unknown): void {
  console.error(error);
}

/** A diagnostic console line such as "Error fetching notes:" followed by the error. */
export function logFailure(prefix: string, error?: unknown): void {
  if (error === undefined) console.error(prefix);
  else console.error(prefix, error);
}

/** The text of a thrown value, for a blocking message box or a failure line. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
