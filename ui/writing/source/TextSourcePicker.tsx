// The text-source picker shared by the writing tools: a menu of three sources and one
// screen per source. It obtains the text and hands it to the tool.
import { logFailure, showMessage } from '../../foundation/notify';
import type { DocumentRecord } from '../shared/documentRecords';
import { useViewAlive } from '../shared/useViewAlive';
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
  const alive = useViewAlive();

  async function submit() {
    const obtained = await obtainText(source, documents);
    // A file still being read when the view was left is dropped with it.
    if (!alive.current) return;
    if (obtained.kind === 'text') {
      onText(obtained.text);
    } else if (obtained.kind === 'unreadableFile') {
      logFailure('Error reading file', obtained.error);
      showMessage('Could not read the file.');
    } else if (obtained.kind === 'documentNotFound') {
      showMessage('Document content not found.');
    }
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
