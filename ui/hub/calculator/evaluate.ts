// One calculator evaluation: the input's rules, then the evaluator, loaded on first use.
import { prepareExpression, resultText } from './calculatorSteps';

type Evaluator = (expression: string) => unknown;

let loading: Promise<Evaluator> | null = null;

/** The evaluator, fetched with the first call and reused afterwards. */
export function loadEvaluator(): Promise<Evaluator> {
  loading ??= import('./mathEvaluator').then((module) => module.evaluateExpression);
  // A failed load (a missing chunk) may be retried by the next keystroke.
  loading.catch(() => {
    loading = null;
  });
  return loading;
}

/** The result text of an input; empty for every problem, which is never reported. */
export async function calculate(input: string): Promise<string> {
  const expression = prepareExpression(input);
  if (expression === null) return '';
  try {
    const evaluate = await loadEvaluator();
    return resultText(evaluate(expression));
  } catch {
    return '';
  }
}
