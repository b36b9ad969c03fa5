import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { ChatView, useChatState } from '../chat';
import { SessionProvider, useAppState, useSession, type RecentEntry } from '../foundation/session';
import { AccountErrorBanner } from './AccountErrorBanner';
import { ActiveTabView } from './ActiveTabView';
import { DashboardHeader } from './DashboardHeader';
import { LoadingSkeleton } from './LoadingSkeleton';
import { NoiseOverlay } from './NoiseOverlay';
import { AccountSettingsPanel } from './settings/AccountSettingsPanel';
import { HOME_TAB } from './tabs';
import { ToolPlaceholder } from './ToolPlaceholder';
import { useStartupLoad } from './useStartupLoad';
import './themeFonts';
import './dashboard.css';

export interface DashboardFrameProps {
  username?: string;
  email?: string;
  accountID?: string;
}

const NO_RECENT_CLICKED: RecentEntry = { name: '', description: '', icon: '' };

/** The signed-in user's dashboard: header, start-up load, one view per tab, settings and logout. */
export default function DashboardFrame({ username = '', email = '', accountID = '' }: DashboardFrameProps) {
  return (
    <SessionProvider starting={{ username, email, accountID }}>
      <FrameBody startingUsername={username} />
    </SessionProvider>
  );
}

function FrameBody({ startingUsername }: { startingUsername: string }) {
  const navigate = useNavigate();
  const { addRecent, clearRecents } = useAppState();
  const { accountID, username, email, adoptStoredAccountID, showUserRecord, followStoredNameAndEmail, signOut } = useSession();

  const [activeTab, setActiveTab] = useState(HOME_TAB);
  const [settingsOpen, setSettingsOpen] = useState(false);
  // Handed to the document tool, which opens the recent's document.
  const [, setRecentClicked] = useState<RecentEntry>(NO_RECENT_CLICKED);

  // The chat lives here so a conversation survives a change of tab.
  const chat = useChatState(accountID);

  // Opened without an identifier (for example on /home), the frame uses the stored one.
  useEffect(() => {
    if (accountID === '') adoptStoredAccountID();
  }, [accountID, adoptStoredAccountID]);

  const { loading, loadFailed, profilePicture, usagePoints } = useStartupLoad(accountID, showUserRecord);

  // Name and email follow the stored session whenever the tab changes.
  useEffect(() => {
    followStoredNameAndEmail();
  }, [activeTab, followStoredNameAndEmail]);

  const goHome = useCallback(() => setActiveTab(HOME_TAB), []);

  const logout = useCallback(() => {
    // The name and email cookies and the shared documents stay.
    clearRecents();
    signOut();
    navigate('/login');
  }, [clearRecents, signOut, navigate]);

  const isChat = activeTab === 'Ilvo';
  // The developer platform takes the whole window: no header, panel or noise.
  const isAppsPlatform = activeTab === 'ZandelApps';

  // One root for every tab, with the settings panel always at the same place in it, so
  // the panel keeps its screen and dialogs for the frame's whole life, the apps platform
  // included.
  return (
    <div
      className={
        isAppsPlatform
          ? 'flex min-h-screen flex-col bg-[#050505] px-6 py-8 font-inter text-[#EAEAEA] md:px-12'
          : 'flex h-screen flex-col bg-[#050505] font-inter text-[#EAEAEA]'
      }
    >
      {isAppsPlatform ? (
        <ToolPlaceholder toolName="Zandel Apps" onBack={goHome} />
      ) : (
        <>
          <NoiseOverlay />
          <DashboardHeader
            activeTab={activeTab}
            showProfileButton={!loading}
            profilePicture={profilePicture}
            username={username}
            onHome={goHome}
            onOpenSettings={() => setSettingsOpen(true)}
          />
          {loadFailed && <AccountErrorBanner />}
          {isChat ? (
            <main className="relative min-h-0 flex-1 overflow-hidden">
              <ChatView chat={chat} setActiveTab={setActiveTab} />
            </main>
          ) : (
            <main className="min-h-0 flex-1 overflow-y-auto scroll-smooth">
              <div className="mx-auto w-full max-w-[72rem] px-6 pt-8 pb-6 md:p-12">
                {loading ? (
                  <LoadingSkeleton />
                ) : (
                  <ActiveTabView
                    activeTab={activeTab}
                    accountID={accountID}
                    usagePoints={usagePoints}
                    setActiveTab={setActiveTab}
                    setRecentClicked={setRecentClicked}
                    startingUsername={startingUsername}
                    addRecent={addRecent}
                  />
                )}
              </div>
            </main>
          )}
        </>
      )}
      <AccountSettingsPanel
        isOpen={settingsOpen && !isAppsPlatform}
        onClose={() => setSettingsOpen(false)}
        username={username}
        accountID={accountID}
        email={email}
        onLogout={logout}
        pfp={profilePicture}
      />
    </div>
  );
}
