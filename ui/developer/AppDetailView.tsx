import { ArrowLeft } from 'lucide-react';
import { useState } from 'react';
import { logFailure, showMessage } from '../foundation/notify';
import type { DeveloperApp } from './appRecords';
import { BackendActionsColumn } from './BackendActionsColumn';
import { CommunicationsPanel } from './CommunicationsPanel';
import { withoutKey } from './developerKey';
import { sendReviewerMessage } from './developerRequests';
import { FrontendColumn } from './FrontendColumn';
import { messageTimestamp } from './messageTimestamp';
import { SourceSection } from './SourceSection';
import { StatusBadge } from './StatusBadge';
import { useAppDetail } from './useAppDetail';

interface AppDetailViewProps {
  app: DeveloperApp;
  developerKey: string;
  takingLive: boolean;
  onBackToList: () => void;
  onTakeLive: () => void;
  onAskTakeOffline: () => void;
}

/** One app in detail. Created anew for each app opened, so the typed message starts empty. */
export function AppDetailView({ app, developerKey, takingLive, onBackToList, onTakeLive, onAskTakeOffline }: AppDetailViewProps) {
  const { backendDenialReason, frontendDenialReason, messages, setMessages, messagesLoading } = useAppDetail(app, developerKey);
  const [typedText, setTypedText] = useState('');
  const [sending, setSending] = useState(false);

  const send = async () => {
    if (sending || typedText.trim() === '') return;
    const message = typedText;
    setSending(true);
    const outcome = await sendReviewerMessage(developerKey, app, message, messageTimestamp(new Date()));
    if (outcome.kind === 'success') {
      setMessages((current) => [...current, { from: 'dev', message }]);
      setTypedText('');
    } else if (outcome.kind === 'failed') {
      logFailure('Failed to send message:', withoutKey(outcome.error, developerKey));
      showMessage('Failed to send message.');
    }
    setSending(false);
  };

  return (
    <div className="flex flex-col gap-8">
      <button
        type="button"
        onClick={onBackToList}
        className="flex w-fit items-center gap-2 font-mono text-xs text-[#888] transition-colors hover:text-white"
      >
        <ArrowLeft aria-hidden="true" className="h-3.5 w-3.5" />
        Back to Dashboard
      </button>
      <section className="flex flex-col gap-4 rounded-2xl border border-white/10 bg-[#0f0f0f] p-6">
        <h2 className="font-display text-3xl font-semibold break-words text-white">{app.app_name}</h2>
        <p className="font-mono text-xs break-all text-[#888]">
          ID: {app.app_id} • Author: {app.author}
        </p>
        <div className="flex flex-wrap gap-2">
          <StatusBadge state={app.authorized} side="Backend" />
          {app.frontend && <StatusBadge state={app.frontend.authorized} side="Frontend" />}
        </div>
        <p className="text-sm whitespace-pre-wrap text-[#EAEAEA]">{app.desc}</p>
      </section>
      <div className="grid grid-cols-1 gap-8 md:grid-cols-2">
        <BackendActionsColumn app={app} denialReason={backendDenialReason} />
        <FrontendColumn
          app={app}
          denialReason={frontendDenialReason}
          takingLive={takingLive}
          onTakeLive={onTakeLive}
          onAskTakeOffline={onAskTakeOffline}
        />
      </div>
      <SourceSection source={app.source_code} />
      <CommunicationsPanel
        appID={app.app_id}
        messages={messages}
        messagesLoading={messagesLoading}
        typedText={typedText}
        onTypedText={setTypedText}
        sending={sending}
        onSend={() => void send()}
      />
    </div>
  );
}
