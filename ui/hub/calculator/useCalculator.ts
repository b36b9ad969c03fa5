// The calculator's input and result. Every change evaluates at once; a result is applied
// only while its input is still the current text, so a slow first load (or any older
// evaluation) never overwrites the result of a newer input.
import { useCallback, useRef, useState } from 'react';
import { calculate } from './evaluate';

export interface CalculatorState {
  input: string;
  result: string;
  setInput: (text: string) => void;
}

export function useCalculator(): CalculatorState {
  const [input, setInputText] = useState('');
  const [result, setResult] = useState('');
  const latest = useRef('');

  const setInput = useCallback((text: string) => {
    latest.current = text;
    setInputText(text);
    if (text === '') {
      setResult('');
      return;
    }
    void calculate(text).then((value) => {
      if (latest.current === text) setResult(value);
    });
  }, []);

  return { input, result, setInput };
}
