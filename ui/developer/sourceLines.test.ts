import { describe, expect, it } from 'vitest';
import { highlightPythonLines } from './sourceLines';

const textOf = (lines: ReturnType<typeof highlightPythonLines>) => lines.map((line) => line.map((piece) => piece.text).join(''));

describe('highlighted lines of a block', () => {
  it('keeps every line, empty ones included, with the text unchanged', () => {
    const source = 'def f(x):\n\n    return "a"  # done\n';
    expect(textOf(highlightPythonLines(source))).toEqual(['def f(x):', '', '    return "a"  # done', '']);
  });

  it('gives each piece its token kinds, also for a token that spans lines', () => {
    const lines = highlightPythonLines('x = """one\ntwo"""\nif x: pass');
    const kindsOf = (line: number, text: string) => lines[line].find((piece) => piece.text.includes(text))?.kinds;
    expect(kindsOf(0, 'one')).toContain('string');
    expect(kindsOf(1, 'two')).toContain('string');
    expect(kindsOf(2, 'if')).toContain('keyword');
  });
});
