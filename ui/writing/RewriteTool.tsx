// Rephra: rewrites a pasted text, a PDF or text file, or a stored document, and shows the
// rewritten Markdown with a copy action.
import { startTransition, useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { settings } from '../foundation/platform';
import type { ToolViewProps } from '../foundation/tools/toolTypes';
import { RewriteResult } from './rewrite/RewriteResult';
import { requestRewrite } from './rewrite/rewriteRequest';
import { copyText } from './shared/copyText';
import { ProcessingScreen } from './shared/ProcessingScreen';
import { ToolPage } from './shared/ToolPage';
import { useDocumentList } from './shared/useDocumentList';
import { useViewAlive } from './shared/useViewAlive';
import { TextSourcePicker, type SubmitLabels } from './source/TextSourcePicker';
import { useTextSource, type SourceScreen } from './source/useTextSource';

const SUBTITLES: Record<SourceScreen, string> = {
  menu: 'Rewrite any piece of text, file, or document.',
  paste: 'Enter text below to rewrite.',
  upload: 'Upload a file from your computer.',
  select: 'Choose a document',
};

const LABELS: SubmitLabels = { text: 'Submit Text', file: 'Submit File', selection: 'Submit Selection' };

export function RewriteTool({ accountID, onBack }: ToolViewProps) {
  const documents = useDocumentList();
  const source = useTextSource();
  const alive = useViewAlive();
  const [processing, setProcessing] = useState(false);
  // The rewritten text; null while no result is shown.
  const [result, setResult] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);

  async function rewrite(text: string) {
    setProcessing(true);
    const outcome = await requestRewrite(accountID, text);
    // Left while waiting: the answer, or the failure, goes with the view.
    if (!alive.current) return;
    if (outcome.kind === 'rewritten') {
      // A long text is drawn in small steps that leave the page responsive; the
      // processing screen stays until the whole result is ready to show.
      startTransition(() => {
        setResult(outcome.text);
        setProcessing(false);
      });
    } else {
      logFailure('Error rewriting:', outcome.error);
      showMessage('Something went wrong rewriting.');
      setProcessing(false);
    }
  }

  async function copyResult(text: string) {
    if (await copyText(text)) setCopied(true);
  }

  function done() {
    setResult(null);
    setCopied(false);
    source.show('menu');
  }

  // While the result shows, the mode stays the one that produced it, and so does the subtitle.
  const subtitle = processing ? 'Please wait while we process your request.' : SUBTITLES[source.screen];

  return (
    <ToolPage title="Rephra" logo={settings.pictures.rephraLogo} subtitle={subtitle} onBack={onBack}>
      {processing ? (
        <ProcessingScreen heading="Rewriting Content" line="Analyzing structure and improving flow..." />
      ) : result !== null ? (
        <RewriteResult text={result} copied={copied} onCopy={() => void copyResult(result)} onDone={done} />
      ) : (
        <TextSourcePicker source={source} documents={documents} labels={LABELS} onText={(text) => void rewrite(text)} />
      )}
    </ToolPage>
  );
}
