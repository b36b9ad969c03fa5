/** The text of a thrown value, for a blocking message box or a failure line. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
