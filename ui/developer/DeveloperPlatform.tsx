import { useState } from 'react';
import type { ToolViewProps } from '../foundation/tools/toolTypes';
import type { DeveloperApp, LiveApp } from './appRecords';
import { DeveloperAccess } from './DeveloperAccess';
import { DeveloperConsole } from './DeveloperConsole';
import { readDeveloperState, type DeveloperState } from './developerCookies';
import { LandingView } from './LandingView';
import { Marketplace } from './Marketplace';
import { PlatformHeader } from './PlatformHeader';

export type PlatformView = 'landing' | 'explore' | 'developer';

/**
 * The apps platform: it takes the whole window, with its own header. The developer state
 * is read from the cookies each time the platform opens (this view is created anew each
 * time the tab is entered).
 */
export function DeveloperPlatform({ accountID, onBack }: ToolViewProps) {
  const [view, setView] = useState<PlatformView>('landing');
  const [developer, setDeveloper] = useState<DeveloperState>(readDeveloperState);
  const [selectedApp, setSelectedApp] = useState<DeveloperApp | null>(null);
  // Kept while the platform is open, so a second visit shows the last list until the new one arrives.
  const [liveApps, setLiveApps] = useState<LiveApp[]>([]);

  const goBack = () => {
    if (view === 'landing') onBack();
    else if (selectedApp !== null) setSelectedApp(null);
    else setView('landing');
  };

  return (
    <div className="flex min-h-screen w-full flex-1 flex-col bg-[#050505] px-6 py-6 text-[#EAEAEA] md:px-12">
      <PlatformHeader onBack={goBack} />
      <div className="flex-1 overflow-y-auto">
        {view === 'landing' && <LandingView onChoose={setView} />}
        {view === 'explore' && <Marketplace apps={liveApps} onApps={setLiveApps} />}
        {view === 'developer' &&
          (developer.isDeveloper ? (
            <DeveloperConsole developerKey={developer.developerKey} selectedApp={selectedApp} onSelectApp={setSelectedApp} />
          ) : (
            <DeveloperAccess accountID={accountID} onDeveloper={(developerKey) => setDeveloper({ isDeveloper: true, developerKey })} />
          ))}
      </div>
    </div>
  );
}
