// A long source is highlighted in two steps: first the lines that fill the viewer's
// visible height, right away, then the whole text once that first picture is on screen.

/** More lines than the viewer's 500 px box can show at once. */
export const FIRST_LINES = 60;

/** The first `lineCount` lines of a text, or the whole text when it is no longer. */
export function firstLines(source: string, lineCount: number): string {
  let end = -1;
  for (let line = 0; line < lineCount; line++) {
    end = source.indexOf('\n', end + 1);
    if (end === -1) return source;
  }
  return source.slice(0, end);
}
