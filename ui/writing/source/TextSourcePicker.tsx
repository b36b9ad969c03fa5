// The text-source picker shared by the writing tools: a menu of three sources and one
// screen per source. It obtains the text and hands it to the tool.
import type { DocumentRecord } from '../shared/documentRecords';
import { obtainText } from './obtainText';
import { PasteScreen } from './PasteScreen';
import { SelectScreen } from './SelectScreen';
import { SourceMenu } from './SourceMenu';
import { UploadScreen } from './UploadScreen';
import type { TextSource } from './useTextSource';

/** The tool's submit buttons, one per source screen. */
export interface SubmitLabels {
  text: string;
  file: string;
  selection: string;
}

interface TextSourcePickerProps {
  source: TextSource;
  documents: readonly DocumentRecord[];
  labels: SubmitLabels;
  onText: (text: string) => void;
}

export function TextSourcePicker({ source, documents, labels, onText }: TextSourcePickerProps) {
  async function submit() {
    const text = await obtainText(source, documents);
    if (text !== null) onText(text);
  }
  const common = { onSubmit: () => void submit(), onBack: source.back };

  switch (source.screen) {
    case 'paste':
      return <PasteScreen text={source.pastedText} onChange={source.setPastedText} submitLabel={labels.text} {...common} />;
    case 'upload':
      return <UploadScreen file={source.chosenFile} onChoose={source.setChosenFile} submitLabel={labels.file} {...common} />;
    case 'select':
      return (
        <SelectScreen
          documents={documents}
          chosen={source.chosenDocument}
          onToggle={source.toggleDocument}
          submitLabel={labels.selection}
          {...common}
        />
      );
    default:
      return <SourceMenu onChoose={source.show} />;
  }
}
