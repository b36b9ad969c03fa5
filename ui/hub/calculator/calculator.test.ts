import { prepareExpression, resultText } from './calculatorSteps';
import { calculate } from './evaluate';

// The first evaluation loads the evaluator, which takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

describe('preparing the input', () => {
  test.each([
    ['', null],
    ['   ', null],
    ['12+', null],
    ['2^', null],
    ['3.', null],
    ['5*cos', null],
    ['sqrt', null],
    ['  4 -  ', null],
    ['8 /', null],
    ['log', null],
    ['3,5*2', '3.5*2'],
    ['1,2,3', '1.2,3'],
    ['1,25+2,5', '1.25+2.5'],
    ['f(1, 2)', 'f(1, 2)'],
    ['(2+3', '(2+3)'],
    ['((2', '((2))'],
    ['2)', '2)'],
    ['  7 ', '7'],
  ])('%j → %j', (input, expected) => {
    expect(prepareExpression(input)).toBe(expected);
  });
});

describe('a whole evaluation', () => {
  test.each([
    ['', ''],
    ['12+', ''],
    ['3,5*2', '7'],
    ['(2+3', '5'],
    ['((2', '2'],
    ['2)', ''],
    ['1/0', ''],
    ['0/0', ''],
    ['1,2,3', ''],
    ['0.1+0.2', '0.30000000000000004'],
    ['123456789 * 987654321', '121932631112635260'],
    ['10^21', '1e+21'],
    ['10^20', '100000000000000000000'],
    ['1/10^7', '1e-7'],
    ['1/10^6', '0.000001'],
    ['2^10', '1024'],
    ['-3 + +2', '-1'],
    ['sqrt(16)', '4'],
    ['sqrt(-1)', ''],
    ['sin(0) + cos(0) + tan(0)', '1'],
    ['log(8, 2)', '3'],
    ['log(1)', '0'],
    ['2 * pi', String(2 * Math.PI)],
    ['hello', ''],
    ['1 +* 2', ''],
  ])('%j shows %j', async (input, expected) => {
    expect(await calculate(input)).toBe(expected);
  });
});

test('only finite numbers have a result text', () => {
  expect(resultText(2.5)).toBe('2.5');
  expect(resultText(Infinity)).toBe('');
  expect(resultText(Number.NaN)).toBe('');
  expect(resultText('7')).toBe('');
  expect(resultText(() => 1)).toBe('');
});
