import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { allowForBusyMachine, recordService } from '../hubTestKit';
import { StudyTool } from './StudyTool';

allowForBusyMachine();

// Written by hand: the integer-like question "42" stands second, where JSON.parse would not keep it.
const QUIZ_TEXT =
  '{"Quiz":{"questions":{"Who wrote Dune?":{"answers":["Herbert","Asimov"],"right_answer":"Herbert"},' +
  '"42":{"answers":["Life","Nothing"],"right_answer":"Life"}}}}';
const DECK_TEXT = '{"Flashcards":{"Osmosis":"Water through a membrane.","1984":"A novel.","42":"The answer."}}';

const textAnswer = (text: string) => () => new HttpResponse(text, { headers: { 'Content-Type': 'application/json' } });

async function reachModes(user: ReturnType<typeof userEvent.setup>, topic: string) {
  await user.type(screen.getByLabelText('Topic'), topic);
  await user.click(screen.getByRole('button', { name: 'NEXT STEP >' }));
  await user.click(screen.getByRole('button', { name: 'Fluent' }));
  await screen.findByText('Choose your path');
}

test('a quiz: the topic as typed, questions in written order, scoring by exact text, RESTART', async () => {
  const sent = recordService({ 'POST /api/generate_quiz': textAnswer(QUIZ_TEXT) });
  const user = userEvent.setup();
  render(<StudyTool accountID="acc-2" onBack={vi.fn()} />);
  await reachModes(user, '  Dune ');
  expect(screen.getByTestId('study-topic')).toHaveTextContent('Dune');
  await user.click(screen.getByRole('button', { name: 'QUIZ' }));

  await screen.findByText('QUESTION 1/2');
  expect(sent[0]!.headers).toEqual({ fw: 'yes', 'account-id': 'acc-2', 'content-type': 'text/plain;charset=UTF-8' });
  expect(JSON.parse(sent[0]!.text!)).toEqual({ topic: '  Dune ', level: 'Fluent' });
  expect(screen.getByRole('heading', { name: 'Who wrote Dune?' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'NEXT' })).toBeDisabled();
  await user.click(screen.getByRole('button', { name: 'Asimov' }));
  await user.click(screen.getByRole('button', { name: 'Herbert' }));
  expect(screen.getByRole('button', { name: 'Herbert' })).toHaveAttribute('aria-pressed', 'true');
  await user.click(screen.getByRole('button', { name: 'NEXT' }));

  expect(screen.getByText('QUESTION 2/2')).toBeInTheDocument();
  expect(screen.getByRole('heading', { name: '42' })).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Nothing' }));
  await user.click(screen.getByRole('button', { name: 'FINISH' }));
  expect(screen.getByText('Quiz Completed')).toBeInTheDocument();
  expect(screen.getByTestId('quiz-score')).toHaveTextContent('1/2 Correct Answers');

  await user.click(screen.getByRole('button', { name: 'RESTART' }));
  expect(screen.getByText('QUESTION 1/2')).toBeInTheDocument();
  expect(screen.getByRole('heading', { name: 'Who wrote Dune?' })).toBeInTheDocument();
  expect(sent).toHaveLength(1);
});

test('flashcards keep their written order and step with the half turn', async () => {
  const sent = recordService({ 'POST /api/generate_flashcards': textAnswer(DECK_TEXT) });
  const user = userEvent.setup();
  render(<StudyTool accountID="acc-2" onBack={vi.fn()} />);
  await reachModes(user, 'Biology');
  await user.click(screen.getByRole('button', { name: 'FLASHCARDS' }));
  await screen.findByText('CARD 1/3');
  expect(JSON.parse(sent[0]!.text!)).toEqual({ topic: 'Biology', level: 'Fluent' });
  expect(screen.getByRole('button', { name: 'Previous card' })).toBeDisabled();
  expect(screen.getByText('Osmosis')).toBeInTheDocument();

  await user.click(screen.getByRole('button', { name: 'Show definition' }));
  expect(screen.getByTestId('flashcard')).toHaveAttribute('data-flipped', 'true');
  await user.click(screen.getByRole('button', { name: 'Next card' }));
  expect(screen.getByTestId('flashcard')).toHaveAttribute('data-flipped', 'false');
  await screen.findByText('CARD 2/3');
  expect(screen.getByText('1984')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Next card' }));
  await screen.findByText('CARD 3/3');
  expect(screen.getByText('42')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Next card' })).toBeDisabled();
});

test.each([
  ['a refused generation', () => new HttpResponse(null, { status: 500 })],
  ['no connection', () => HttpResponse.error()],
  ['a body that is not JSON', textAnswer('<html>')],
  ['no Quiz member', textAnswer('{"Flashcards":{}}')],
])('%s returns to the mode tiles without a message', async (_what, answer) => {
  recordService({ 'POST /api/generate_quiz': answer });
  const alerts = vi.spyOn(window, 'alert');
  const errors = vi.spyOn(console, 'error');
  const user = userEvent.setup();
  render(<StudyTool accountID="acc-2" onBack={vi.fn()} />);
  await reachModes(user, 'Dune');
  await user.click(screen.getByRole('button', { name: 'QUIZ' }));
  await screen.findByText('Choose your path');
  expect(screen.getByTestId('study-topic')).toHaveTextContent('Dune');
  expect(alerts).not.toHaveBeenCalled();
  expect(errors).not.toHaveBeenCalled();
});

test('the back button walks the steps back, then leaves; an empty topic goes nowhere', async () => {
  const onBack = vi.fn();
  const user = userEvent.setup();
  render(<StudyTool accountID="acc-2" onBack={onBack} />);
  await user.keyboard('{Enter}');
  expect(screen.queryByRole('button', { name: 'NEXT STEP >' })).toBeNull();
  await user.type(screen.getByLabelText('Topic'), ' {Enter}');
  await screen.findByText('Select Proficiency');
  await user.click(screen.getByRole('button', { name: 'Beginner' }));
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  expect(screen.getByText('Select Proficiency')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  expect(screen.getByLabelText('Topic')).toHaveValue(' ');
  await user.click(screen.getByRole('button', { name: 'BACK' }));
  await waitFor(() => expect(onBack).toHaveBeenCalledTimes(1));
});
