import type { Page } from 'playwright-core';

/**
 * Text fields on the page whose only name is their placeholder (no label, aria-label,
 * aria-labelledby or title). axe accepts a placeholder as a name, but it is gone as soon as
 * something is typed, and it is a hint rather than a label: every field needs a real one.
 * Returns a short description of each such field.
 */
export function fieldsNamedOnlyByPlaceholder(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const fields = Array.from(document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>('input, textarea')).filter(
      (field) => !['hidden', 'checkbox', 'radio', 'file', 'button', 'submit', 'reset', 'image'].includes(field.type),
    );
    return fields
      .filter((field) => {
        const named = (field.labels?.length ?? 0) > 0 || field.hasAttribute('aria-label') || field.hasAttribute('aria-labelledby') || field.title !== '';
        return !named;
      })
      .map((field) => `${field.tagName.toLowerCase()} placeholder="${field.placeholder}"`);
  });
}
