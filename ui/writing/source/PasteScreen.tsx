import { useId } from 'react';
import { PrimaryButton, QuietButton, ScreenButtons } from '../shared/buttons';
import { hasText } from './sourceRules';

interface PasteScreenProps {
  text: string;
  onChange: (text: string) => void;
  submitLabel: string;
  onSubmit: () => void;
  onBack: () => void;
}

export function PasteScreen({ text, onChange, submitLabel, onSubmit, onBack }: PasteScreenProps) {
  const fieldId = useId();
  return (
    <div className="flex w-full flex-col gap-4">
      <label htmlFor={fieldId} className="font-mono text-xs tracking-wider text-[#888] uppercase">
        Paste your text content
      </label>
      <textarea
        id={fieldId}
        value={text}
        onChange={(event) => onChange(event.target.value)}
        placeholder="Paste or type your text here..."
        className="h-72 w-full resize-y rounded-xl border border-white/10 bg-[#0f0f0f] p-4 font-sans text-sm leading-relaxed text-[#eaeaea] placeholder:text-[#555] focus:border-white/30 focus:outline-none"
      />
      <ScreenButtons>
        <QuietButton onClick={onBack}>Back</QuietButton>
        <PrimaryButton onClick={onSubmit} disabled={!hasText(text)}>
          {submitLabel}
        </PrimaryButton>
      </ScreenButtons>
    </div>
  );
}
