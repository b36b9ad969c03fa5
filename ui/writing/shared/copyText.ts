// The clipboard helper of the result view: the system clipboard when the web view offers
// it, else a hidden text area and the page's copy command.
import { logFailure } from '../../foundation/notify';

/** Copies a text; true when it was copied. */
export async function copyText(text: string): Promise<boolean> {
  if (typeof navigator.clipboard?.writeText === 'function') {
    try {
      await navigator.clipboard.writeText(text);
      console.log('Copied to clipboard');
      return true;
    } catch {
      // Refused (no permission, no focus): the fallback below tries the copy command.
    }
  }
  return copyWithHiddenTextArea(text);
}

function copyWithHiddenTextArea(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.left = '0';
  area.style.opacity = '0';
  document.body.append(area);
  try {
    area.focus();
    area.select();
    // The command answers false when the page may not copy; that is a failure too, not a copy.
    if (!document.execCommand('copy')) throw new Error('The copy command was refused');
    console.log('Copied to clipboard (fallback)');
    return true;
  } catch (error) {
    logFailure('Clipboard copy failed:', error);
    return false;
  } finally {
    area.remove();
  }
}
