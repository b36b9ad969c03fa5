import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { useFocusRescue } from './useFocusRescue';

/**
 * Two steps: the first step's button leads to the second and goes away with it; the second
 * step either has a field that focuses itself or only a plain button.
 */
function Steps({ secondFocusesItself, rescued = true }: { secondFocusesItself: boolean; rescued?: boolean }) {
  const [step, setStep] = useState(1);
  const area = useRef<HTMLElement>(null);
  useFocusRescue(area, rescued ? step : 0);
  return (
    <div>
      <button type="button">Header</button>
      <section ref={area} tabIndex={-1} aria-label="Work area">
        {step === 1 ? (
          <button key="next" type="button" onClick={() => setStep(2)}>
            Next step
          </button>
        ) : secondFocusesItself ? (
          <input aria-label="Answer" autoFocus />
        ) : (
          <button key="finish" type="button">
            Finish
          </button>
        )}
      </section>
    </div>
  );
}

/** A question with an answer to pick and NEXT, disabled again on each new question. */
function Questions() {
  const [question, setQuestion] = useState(1);
  const [picked, setPicked] = useState(false);
  const area = useRef<HTMLElement>(null);
  useFocusRescue(area, question);
  return (
    <section ref={area} tabIndex={-1} aria-label="Quiz">
      <button type="button" aria-pressed={picked} onClick={() => setPicked(true)}>
        Answer {question}
      </button>
      <button
        type="button"
        disabled={!picked}
        onClick={() => {
          setQuestion((q) => q + 1);
          setPicked(false);
        }}
      >
        NEXT
      </button>
    </section>
  );
}

describe('focus kept in the work area when a view changes', () => {
  test('the used control disabled by the change counts as lost: the area takes focus, Tab reaches the next answer', async () => {
    const user = userEvent.setup();
    render(<Questions />);
    await user.click(screen.getByRole('button', { name: 'Answer 1' }));
    await user.click(screen.getByRole('button', { name: 'NEXT' }));
    expect(screen.getByRole('region', { name: 'Quiz' })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Answer 2' })).toHaveFocus();
  });

  test('the used control gone, the area takes focus and Tab goes on inside it', async () => {
    const user = userEvent.setup();
    render(<Steps secondFocusesItself={false} />);
    await user.click(screen.getByRole('button', { name: 'Next step' }));
    expect(screen.getByRole('region', { name: 'Work area' })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Finish' })).toHaveFocus();
  });

  test('a control the new view focused itself keeps its focus', async () => {
    const user = userEvent.setup();
    render(<Steps secondFocusesItself />);
    await user.click(screen.getByRole('button', { name: 'Next step' }));
    expect(screen.getByRole('textbox', { name: 'Answer' })).toHaveFocus();
  });

  test('nothing is moved on the first showing, nor while the view stays the same', async () => {
    const user = userEvent.setup();
    render(<Steps secondFocusesItself={false} rescued={false} />);
    expect(document.body).toHaveFocus();
    await user.click(screen.getByRole('button', { name: 'Next step' }));
    expect(document.body).toHaveFocus();
  });
});
