// What the detail of one app loads when it is opened: the denial reasons (only for exactly
// denied reviews) and the reviewer messages, all three requests at once. Answers that
// arrive after another app was opened (or the detail was left) are dropped.
import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { logFailure } from '../foundation/notify';
import { messagesFrom, reasonFrom, type DeveloperApp, type ReviewMessage } from './appRecords';
import { withoutKey } from './developerKey';
import { fetchBackendDenialReason, fetchCommunications, fetchFrontendDenialReason } from './developerRequests';
import { isDeniedExactly } from './reviewRules';

export interface AppDetail {
  backendDenialReason: string;
  frontendDenialReason: string;
  messages: ReviewMessage[];
  setMessages: Dispatch<SetStateAction<ReviewMessage[]>>;
  messagesLoading: boolean;
}

export function useAppDetail(app: DeveloperApp, developerKey: string): AppDetail {
  const [backendDenialReason, setBackendDenialReason] = useState('');
  const [frontendDenialReason, setFrontendDenialReason] = useState('');
  const [messages, setMessages] = useState<ReviewMessage[]>([]);
  const [messagesLoading, setMessagesLoading] = useState(false);

  // Only what identifies the app and its reviews: a frontend going live or offline
  // changes the app record but must not reload its messages.
  const { app_id: appID, app_name: appName, authorized } = app;
  const frontendAuthorized = app.frontend?.authorized ?? null;
  const frontendBuildID = app.frontend?.build_id ?? '';

  useEffect(() => {
    setBackendDenialReason('');
    setFrontendDenialReason('');
    setMessages([]);
    if (developerKey === '') return;
    let current = true;
    const report = (prefix: string, error: unknown) => logFailure(prefix, withoutKey(error, developerKey));

    if (isDeniedExactly(authorized)) {
      void fetchBackendDenialReason(developerKey, { app_id: appID, app_name: appName }).then((outcome) => {
        if (!current) return;
        if (outcome.kind === 'success') setBackendDenialReason(reasonFrom(outcome.body));
        else if (outcome.kind === 'failed') report('Failed to fetch backend denial reason', outcome.error);
      });
    }
    if (frontendAuthorized !== null && isDeniedExactly(frontendAuthorized)) {
      void fetchFrontendDenialReason(developerKey, frontendBuildID, appName).then((outcome) => {
        if (!current) return;
        if (outcome.kind === 'success') setFrontendDenialReason(reasonFrom(outcome.body));
        else if (outcome.kind === 'failed') report('Failed to fetch frontend denial reason', outcome.error);
      });
    }
    setMessagesLoading(true);
    void fetchCommunications(developerKey, appID).then((outcome) => {
      if (!current) return;
      if (outcome.kind === 'success') setMessages(messagesFrom(outcome.body));
      else if (outcome.kind === 'failed') report('Failed to fetch communications', outcome.error);
      setMessagesLoading(false);
    });
    return () => {
      current = false;
    };
  }, [appID, appName, authorized, frontendAuthorized, frontendBuildID, developerKey]);

  return { backendDenialReason, frontendDenialReason, messages, setMessages, messagesLoading };
}
