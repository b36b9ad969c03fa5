import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { ChatStateProvider } from '../chat';
import { SessionProvider, useAppState, useSession, type RecentEntry } from '../foundation/session';
import { HOME_TAB, type ToolViewProps } from '../foundation/tools/toolTypes';
import { useFocusRescue } from '../foundation/ui';
import { AccountErrorBanner } from './AccountErrorBanner';
import { DashboardHeader } from './DashboardHeader';
import { HomeView } from './HomeView';
import { LoadingSkeleton } from './LoadingSkeleton';
import { NoiseOverlay } from './NoiseOverlay';
import { AccountSettingsPanel } from './settings/AccountSettingsPanel';
import { ToolLoading } from './ToolLoading';
import { toolEntry, type ToolEntry } from './toolRegistry';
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

/** A tool's view, created when its tab is entered; a small loading state while its code arrives. */
function ToolView({ tool, props }: { tool: ToolEntry; props: ToolViewProps }) {
  const View = tool.view;
  return (
    <Suspense fallback={<ToolLoading />}>
      <View {...props} />
    </Suspense>
  );
}

function FrameBody({ startingUsername }: { startingUsername: string }) {
  const navigate = useNavigate();
  const { addRecent, clearRecents } = useAppState();
  const { accountID, username, email, adoptStoredAccountID, showUserRecord, followStoredNameAndEmail, signOut } = useSession();

  const [activeTab, setActiveTab] = useState<string>(HOME_TAB);
  const [settingsOpen, setSettingsOpen] = useState(false);
  // The document tool opens the document of the last followed recents entry.
  const [lastRecent, setLastRecent] = useState<RecentEntry>(NO_RECENT_CLICKED);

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

  // A tab entered from a card (or left by a tool's own back button) takes the keyboard
  // with it: the main area, or the whole frame for a tool that fills the window.
  const workArea = useRef<HTMLElement>(null);
  useFocusRescue(workArea, activeTab);

  const logout = useCallback(() => {
    // The name and email cookies and the shared documents stay.
    clearRecents();
    signOut();
    navigate('/login');
  }, [clearRecents, signOut, navigate]);

  // "Home" and unknown identifiers have no entry: both show the home view.
  const tool = toolEntry(activeTab);
  const layout = tool?.layout ?? 'padded';
  const toolProps: ToolViewProps = { accountID, setActiveTab, onBack: goHome, documentToOpen: lastRecent.documentToOpen };

  function paddedArea() {
    if (loading) return <LoadingSkeleton />;
    if (tool) return <ToolView key={tool.id} tool={tool} props={toolProps} />;
    // Keyed by tab, so entering home (or an unknown tab) always starts a fresh view.
    return (
      <HomeView
        key={activeTab}
        accountID={accountID}
        data={usagePoints}
        setActiveTab={setActiveTab}
        setRecentClicked={setLastRecent}
        username={startingUsername}
        addRecent={addRecent}
      />
    );
  }

  // One root for every tab, with the settings panel always at the same place in it, so
  // the panel keeps its screen and dialogs for the frame's whole life, the apps platform
  // included. The chat state wraps every view, so a conversation survives a change of tab.
  return (
    <ChatStateProvider accountID={accountID}>
      <div
        ref={(node) => {
          if (layout === 'window') workArea.current = node;
        }}
        tabIndex={layout === 'window' ? -1 : undefined}
        className={
          layout === 'window'
            ? 'flex min-h-screen flex-col bg-[#050505] font-inter text-[#EAEAEA] outline-none'
            : 'flex h-screen flex-col bg-[#050505] font-inter text-[#EAEAEA]'
        }
      >
        {layout === 'window' && tool ? (
          <ToolView key={tool.id} tool={tool} props={toolProps} />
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
            {layout === 'full-height' && tool ? (
              <main ref={workArea} tabIndex={-1} className="relative min-h-0 flex-1 overflow-hidden outline-none">
                <ToolView key={tool.id} tool={tool} props={toolProps} />
              </main>
            ) : (
              <main ref={workArea} tabIndex={-1} className="min-h-0 flex-1 overflow-y-auto scroll-smooth outline-none">
                <div className="mx-auto w-full max-w-[72rem] px-6 pt-8 pb-6 md:p-12">{paddedArea()}</div>
              </main>
            )}
          </>
        )}
        <AccountSettingsPanel
          isOpen={settingsOpen && layout !== 'window'}
          onClose={() => setSettingsOpen(false)}
          username={username}
          accountID={accountID}
          email={email}
          onLogout={logout}
          pfp={profilePicture}
        />
      </div>
    </ChatStateProvider>
  );
}
