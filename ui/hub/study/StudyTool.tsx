// "Understand": a topic, a level and a mode become a generated quiz or deck to play.
import { useRef, useState, type ReactNode } from 'react';
import { useFocusRescue } from '../../foundation/ui';
import { ArrowLeft, ArrowRight, Brain, CheckCircle2, ChevronLeft, ChevronRight, Circle, Layers, RotateCcw } from 'lucide-react';
import { FlashcardView } from './FlashcardView';
import { QUIZ_START, nextQuestion, selectAnswer, type QuizProgress } from './quizPlay';
import { generateFlashcards, generateQuiz } from './studyRequests';
import { LEVELS, type Flashcard, type QuizQuestion, type StudyMode } from './studySets';
import { useCardStepper } from './useCardStepper';

type Step = 'topic' | 'level' | 'mode' | 'content';

const PREVIOUS_STEP: Record<Step, Step | null> = { topic: null, level: 'topic', mode: 'level', content: 'mode' };

interface StudyToolProps {
  accountID: string;
  onBack: () => void;
}

export function StudyTool({ accountID, onBack }: StudyToolProps) {
  const [step, setStep] = useState<Step>('topic');
  const [topic, setTopic] = useState('');
  const [level, setLevel] = useState('');
  const [mode, setMode] = useState<StudyMode>('quiz');
  const [generating, setGenerating] = useState(false);
  const [quiz, setQuiz] = useState<QuizQuestion[]>([]);
  const [progress, setProgress] = useState<QuizProgress>(QUIZ_START);
  const [deck, setDeck] = useState<Flashcard[]>([]);
  const cards = useCardStepper(deck.length);
  // Each step replaces the control that led to it (a level, a mode, FINISH), and a new
  // question disables NEXT: the step's section (one at a time) takes focus, and Tab goes on
  // to its first control.
  const stepSection = useRef<HTMLElement>(null);
  useFocusRescue(stepSection, `${step} ${generating} ${progress.current} ${progress.finished}`);

  const goBack = () => {
    const previous = PREVIOUS_STEP[step];
    if (previous === null) onBack();
    else setStep(previous);
  };

  const toLevel = () => {
    if (topic !== '') setStep('level');
  };

  const start = async (chosen: StudyMode) => {
    setMode(chosen);
    setStep('content');
    setGenerating(true);
    setProgress(QUIZ_START);
    cards.reset();
    // Sent as typed: the topic is not trimmed.
    const generated = chosen === 'quiz' ? await generateQuiz(accountID, topic, level) : await generateFlashcards(accountID, topic, level);
    if (generated.length === 0) {
      // The previous set, if any, stays stored; the user picks a mode again.
      setGenerating(false);
      setStep('mode');
      return;
    }
    if (chosen === 'quiz') setQuiz(generated as QuizQuestion[]);
    else setDeck(generated as Flashcard[]);
    setGenerating(false);
  };

  return (
    <div className="relative mx-auto flex w-full max-w-lg flex-col gap-8">
      <div className="flex min-w-0 items-center gap-3">
        <button
          type="button"
          onClick={goBack}
          className="flex shrink-0 items-center gap-2 rounded-full border border-white/10 bg-white/5 px-4 py-2 font-mono text-xs font-bold tracking-widest text-white hover:bg-white/10"
        >
          <ArrowLeft size={14} aria-hidden />
          BACK
        </button>
        {step !== 'topic' && (
          <span data-testid="study-topic" className="max-w-[150px] truncate font-mono text-xs text-[#888] uppercase">
            {topic}
          </span>
        )}
      </div>

      {step === 'topic' && (
        <section ref={stepSection} tabIndex={-1} className="flex flex-col gap-6 outline-none">
          <h2 className="font-display text-4xl leading-tight font-bold text-white">
            What do you want
            <br />
            to master?
          </h2>
          <input
            type="text"
            aria-label="Topic"
            value={topic}
            placeholder="e.g. Quantum Physics, Swift Macros..."
            onChange={(event) => setTopic(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') toLevel();
            }}
            className="rounded-2xl border border-white/10 bg-black/50 px-5 py-4 text-xl text-white placeholder:text-[#555] focus:border-white/30 focus:outline-none"
          />
          {topic !== '' && (
            <button type="button" onClick={toLevel} className="rounded-2xl bg-white py-4 font-mono text-sm font-bold tracking-widest text-black">
              NEXT STEP &gt;
            </button>
          )}
        </section>
      )}

      {step === 'level' && (
        <section ref={stepSection} tabIndex={-1} className="flex flex-col gap-4 outline-none">
          <h2 className="font-display text-3xl font-bold text-white">Select Proficiency</h2>
          {LEVELS.map((name) => (
            <button
              key={name}
              type="button"
              onClick={() => {
                setLevel(name);
                setStep('mode');
              }}
              className="group flex items-center justify-between rounded-2xl border border-white/10 bg-black/50 px-5 py-4 text-left text-lg text-white hover:border-white/30"
            >
              {name}
              <ArrowRight size={18} aria-hidden className="-translate-x-2 opacity-0 transition group-hover:translate-x-0 group-hover:opacity-100" />
            </button>
          ))}
        </section>
      )}

      {step === 'mode' && (
        <section ref={stepSection} tabIndex={-1} className="flex flex-col gap-6 outline-none">
          <h2 className="font-display text-3xl font-bold text-white">Choose your path</h2>
          <div className="grid grid-cols-2 gap-4">
            <ModeTile label="FLASHCARDS" icon={<Layers size={36} aria-hidden />} onChoose={() => void start('flashcards')} />
            <ModeTile label="QUIZ" icon={<Brain size={36} aria-hidden />} onChoose={() => void start('quiz')} />
          </div>
        </section>
      )}

      {step === 'content' && (
        <section ref={stepSection} tabIndex={-1} className="flex flex-col gap-6 outline-none">
          <span className="font-mono text-[10px] tracking-widest text-[#888]">{mode === 'quiz' ? 'QUIZ MODE' : 'FLASHCARDS'}</span>
          {mode === 'quiz' ? (
            <QuizContent
              generating={generating}
              topic={topic}
              quiz={quiz}
              progress={progress}
              onSelect={(answer) => setProgress((current) => selectAnswer(current, answer))}
              onNext={() => setProgress((current) => nextQuestion(current, quiz))}
              onRestart={() => setProgress(QUIZ_START)}
            />
          ) : (
            <DeckContent generating={generating} deck={deck} current={cards.current} flipped={cards.flipped} onFlip={cards.flip} onStep={cards.step} />
          )}
        </section>
      )}
    </div>
  );
}

function ModeTile({ label, icon, onChoose }: { label: string; icon: ReactNode; onChoose: () => void }) {
  return (
    <button
      type="button"
      onClick={onChoose}
      className="flex h-48 flex-col items-center justify-center gap-4 rounded-3xl border border-white/10 bg-black/50 font-mono text-sm font-bold tracking-widest text-white hover:border-white/30"
    >
      {icon}
      {label}
    </button>
  );
}

interface QuizContentProps {
  generating: boolean;
  topic: string;
  quiz: QuizQuestion[];
  progress: QuizProgress;
  onSelect: (answer: string) => void;
  onNext: () => void;
  onRestart: () => void;
}

function QuizContent({ generating, topic, quiz, progress, onSelect, onNext, onRestart }: QuizContentProps) {
  if (generating) {
    return (
      <div className="flex animate-pulse flex-col items-center gap-4 py-12 text-center">
        <Brain size={96} className="text-white/10" aria-hidden />
        <p className="text-lg text-[#aaa]">Generating Quiz for {topic}...</p>
      </div>
    );
  }
  if (progress.finished) {
    return (
      <div className="flex flex-col items-center gap-4 py-8 text-center">
        <CheckCircle2 size={72} className="text-green-400" aria-hidden />
        <h3 className="font-display text-3xl font-bold text-white">Quiz Completed</h3>
        <p data-testid="quiz-score" className="font-mono text-lg text-[#aaa]">
          {progress.score}/{quiz.length} Correct Answers
        </p>
        <button
          type="button"
          onClick={onRestart}
          className="flex items-center gap-2 rounded-full border border-white/10 bg-white/5 px-6 py-3 font-mono text-sm font-bold text-white hover:bg-white/10"
        >
          <RotateCcw size={16} aria-hidden />
          RESTART
        </button>
      </div>
    );
  }
  const question = quiz[progress.current];
  if (!question) return null;
  const last = progress.current === quiz.length - 1;
  return (
    <div className="flex flex-col gap-4">
      <span className="font-mono text-xs tracking-widest text-[#888]">
        QUESTION {progress.current + 1}/{quiz.length}
      </span>
      <h3 className="font-display text-2xl font-bold text-white">{question.question}</h3>
      {question.answers.map((answer, index) => {
        const selected = progress.selected === answer;
        return (
          <button
            key={index}
            type="button"
            aria-pressed={selected}
            onClick={() => onSelect(answer)}
            className={`flex items-center justify-between gap-3 rounded-2xl border px-5 py-4 text-left ${selected ? 'border-white bg-white/10 text-white' : 'border-white/10 bg-black/40 text-[#ccc]'}`}
          >
            {answer}
            {selected ? <CheckCircle2 size={20} aria-hidden /> : <Circle size={20} className="text-white/20" aria-hidden />}
          </button>
        );
      })}
      <button
        type="button"
        disabled={progress.selected === null}
        onClick={onNext}
        className="rounded-2xl bg-white py-4 font-mono text-sm font-bold tracking-widest text-black disabled:bg-white/10 disabled:text-[#555]"
      >
        {last ? 'FINISH' : 'NEXT'}
      </button>
    </div>
  );
}

interface DeckContentProps {
  generating: boolean;
  deck: Flashcard[];
  current: number;
  flipped: boolean;
  onFlip: () => void;
  onStep: (by: 1 | -1) => void;
}

function DeckContent({ generating, deck, current, flipped, onFlip, onStep }: DeckContentProps) {
  if (generating) {
    return (
      <div className="flex animate-pulse flex-col items-center gap-4 py-12 text-center">
        <Layers size={96} className="text-white/10" aria-hidden />
        <p className="text-lg text-[#aaa]">Generating Flashcards...</p>
      </div>
    );
  }
  const card = deck[current];
  if (!card) return <p className="text-[#888]">No cards generated.</p>;
  return (
    <div className="flex flex-col gap-4">
      <span className="font-mono text-xs tracking-widest text-[#888]">
        CARD {current + 1}/{deck.length}
      </span>
      <FlashcardView card={card} flipped={flipped} onFlip={onFlip} />
      <div className="flex justify-center gap-6">
        <button
          type="button"
          aria-label="Previous card"
          disabled={current === 0}
          onClick={() => onStep(-1)}
          className="flex h-12 w-12 items-center justify-center rounded-full border border-white/10 bg-white/5 text-white disabled:opacity-30"
        >
          <ChevronLeft size={20} aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Next card"
          disabled={current === deck.length - 1}
          onClick={() => onStep(1)}
          className="flex h-12 w-12 items-center justify-center rounded-full border border-white/10 bg-white/5 text-white disabled:opacity-30"
        >
          <ChevronRight size={20} aria-hidden />
        </button>
      </div>
    </div>
  );
}
