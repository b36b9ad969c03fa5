import type { CalculatorState } from './useCalculator';

/** The inline calculator: one field, and "= result" under it while there is one. */
export function Calculator({ input, result, setInput }: CalculatorState) {
  return (
    <div className="flex flex-col items-center gap-2">
      <input
        type="text"
        aria-label="Calculator"
        value={input}
        placeholder="1+1"
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => setInput(event.target.value)}
        className="w-full max-w-xl bg-transparent text-center font-display text-4xl font-bold text-white placeholder:text-[#333] rounded-xl md:text-5xl"
      />
      <p data-testid="calculator-result" className="min-h-8 font-mono text-2xl text-[#9a9a9a]">
        {input !== '' && result !== '' ? `= ${result}` : ''}
      </p>
    </div>
  );
}
