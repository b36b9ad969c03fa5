// The arithmetic evaluator, in its own chunk: loaded by the first evaluation only.
// Only the pieces the calculator needs are built, which keeps the chunk small.
import {
  addDependencies,
  cosDependencies,
  create,
  divideDependencies,
  eDependencies,
  evaluateDependencies,
  logDependencies,
  multiplyDependencies,
  piDependencies,
  powDependencies,
  sinDependencies,
  sqrtDependencies,
  subtractDependencies,
  tanDependencies,
  unaryMinusDependencies,
  unaryPlusDependencies,
} from 'mathjs';

// `predictable` keeps results real numbers: sqrt(-1) and log(-1) give NaN (no result)
// rather than a complex value.
const math = create(
  {
    evaluateDependencies,
    addDependencies,
    subtractDependencies,
    multiplyDependencies,
    divideDependencies,
    powDependencies,
    unaryMinusDependencies,
    unaryPlusDependencies,
    sqrtDependencies,
    sinDependencies,
    cosDependencies,
    tanDependencies,
    logDependencies,
    piDependencies,
    eDependencies,
  },
  { predictable: true },
);

/** Evaluates an expression; throws on any syntax or evaluation error. */
export function evaluateExpression(expression: string): unknown {
  return math.evaluate(expression);
}
