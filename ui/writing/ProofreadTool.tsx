// Lintra: proofreads a pasted text, a PDF or text file, or a stored document, and shows
// the service's graded review as one card per category.
import { startTransition, useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import { settings } from '../foundation/platform';
import type { ToolViewProps } from '../foundation/tools/toolTypes';
import { requestProofread } from './proofread/proofreadRequest';
import type { ReviewAnswer } from './proofread/reviewAnswer';
import { ReviewView } from './proofread/ReviewView';
import { ProcessingScreen } from './shared/ProcessingScreen';
import { ToolPage } from './shared/ToolPage';
import { useDocumentList } from './shared/useDocumentList';
import { useViewAlive } from './shared/useViewAlive';
import { TextSourcePicker, type SubmitLabels } from './source/TextSourcePicker';
import { useTextSource, type SourceScreen } from './source/useTextSource';

const SUBTITLES: Record<SourceScreen, string> = {
  menu: 'Proofread, and/or rewrite, any piece of text, file, or document.',
  paste: 'Enter text below to proofread.',
  upload: 'Upload a file from your computer.',
  select: 'Choose a document',
};

const LABELS: SubmitLabels = { text: 'Proofread Text', file: 'Proofread File', selection: 'Proofread Selection' };

export function ProofreadTool({ accountID, onBack }: ToolViewProps) {
  // Loaded again whenever the frame's identifier changes; it stands in for a missing stored one.
  const documents = useDocumentList(accountID);
  const source = useTextSource();
  const alive = useViewAlive();
  const [processing, setProcessing] = useState(false);
  // The held review; while it is held the view is in its "review" mode.
  const [review, setReview] = useState<ReviewAnswer | null>(null);

  async function proofread(text: string) {
    setProcessing(true);
    const outcome = await requestProofread(accountID, text);
    // Left while waiting: the answer, or the failure, goes with the view.
    if (!alive.current) return;
    if (outcome.kind === 'reviewed') {
      // A long review is drawn in small steps that leave the page responsive; the
      // processing screen stays until the whole review is ready to show.
      startTransition(() => {
        setReview(outcome.answer);
        setProcessing(false);
      });
    } else {
      logFailure('Error proofreading:', outcome.error);
      showMessage('Something went wrong proofreading. Try again.');
      setProcessing(false);
    }
  }

  function done() {
    setReview(null);
    source.show('menu');
  }

  const subtitle = processing
    ? 'Please wait while we process your request.'
    : review
      ? 'Review the proofread analysis.'
      : SUBTITLES[source.screen];

  return (
    <ToolPage title="Lintra" logo={settings.pictures.lintraLogo} subtitle={subtitle} onBack={onBack}>
      {processing ? (
        <ProcessingScreen heading="Proofreading Content" line="Checking grammar, syntax, and clarity..." />
      ) : review ? (
        <ReviewView answer={review} onDone={done} />
      ) : (
        <TextSourcePicker source={source} documents={documents} labels={LABELS} onText={(text) => void proofread(text)} />
      )}
    </ToolPage>
  );
}
