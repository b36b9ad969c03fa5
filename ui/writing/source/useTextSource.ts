// The text-source picker's state: which screen shows and what the user entered on each.
// The inputs outlive a result ("Done" keeps them); only "Back" clears them.
import { useState } from 'react';

export type SourceScreen = 'menu' | 'paste' | 'upload' | 'select';

export interface TextSource {
  screen: SourceScreen;
  pastedText: string;
  chosenFile: File | null;
  chosenDocument: string | null;
  show(screen: SourceScreen): void;
  setPastedText(text: string): void;
  setChosenFile(file: File | null): void;
  /** A click on a row: chooses its name, or clears the choice when that name is chosen already. */
  toggleDocument(name: string): void;
  /** "Back": clears every input and returns to the menu. */
  back(): void;
}

export function useTextSource(): TextSource {
  const [screen, show] = useState<SourceScreen>('menu');
  const [pastedText, setPastedText] = useState('');
  const [chosenFile, setChosenFile] = useState<File | null>(null);
  const [chosenDocument, setChosenDocument] = useState<string | null>(null);
  return {
    screen,
    pastedText,
    chosenFile,
    chosenDocument,
    show,
    setPastedText,
    setChosenFile,
    toggleDocument: (name) => setChosenDocument((chosen) => (chosen === name ? null : name)),
    back: () => {
      setPastedText('');
      setChosenFile(null);
      setChosenDocument(null);
      show('menu');
    },
  };
}
