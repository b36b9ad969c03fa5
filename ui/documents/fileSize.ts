/** A file size in megabytes with two decimals: 1,572,864 bytes → "1.50 MB". */
export function megabytesText(bytes: number): string {
  return `${(bytes / 1024 / 1024).toFixed(2)} MB`;
}
