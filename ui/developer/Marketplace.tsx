import { useEffect } from 'react';
import { showMessage } from '../foundation/notify';
import { liveAppsFrom, type LiveApp } from './appRecords';
import { fetchLiveApps } from './developerRequests';
import { openPublicPage } from './hostedPages';

interface MarketplaceProps {
  /** The list of the last visit, shown until this visit's answer arrives. */
  apps: LiveApp[];
  onApps: (apps: LiveApp[]) => void;
}

function LiveAppCard({ app }: { app: LiveApp }) {
  return (
    <button
      type="button"
      onClick={() => openPublicPage(app.name)}
      className="flex flex-col items-start gap-3 rounded-2xl border border-white/10 bg-[#0f0f0f] p-6 text-left transition-colors hover:border-white/40"
    >
      <span className="rounded bg-white px-2 py-0.5 font-mono text-[10px] font-semibold tracking-wider text-black uppercase">{app.category}</span>
      <h3 className="font-display text-xl font-semibold break-words text-white">{app.name}</h3>
      <span className="font-mono text-[11px] tracking-widest text-[#888] uppercase">By {app.author}</span>
      <p className="text-sm text-[#bbb]">{app.description}</p>
    </button>
  );
}

/** The live apps of every developer; the list is asked for again on every visit. */
export function Marketplace({ apps, onApps }: MarketplaceProps) {
  useEffect(() => {
    let current = true;
    void fetchLiveApps().then((outcome) => {
      if (!current) return;
      if (outcome.kind === 'success') onApps(liveAppsFrom(outcome.body));
      else showMessage('Something went wrong!');
    });
    return () => {
      current = false;
    };
  }, [onApps]);

  return (
    <section className="mx-auto flex w-full max-w-6xl flex-col gap-8 py-10">
      <div className="flex flex-col gap-3 border-b border-white/10 pb-6">
        <span className="flex items-center gap-2 font-mono text-xs tracking-[0.3em] text-[#888] uppercase">
          <span aria-hidden="true" className="h-px w-6 bg-[#888]" />
          Storefront
        </span>
        <h1 className="font-display text-4xl font-semibold tracking-tight text-white">Zandel Apps: Marketplace</h1>
      </div>
      <div className="grid grid-cols-1 gap-5 md:grid-cols-2 lg:grid-cols-3">
        {apps.map((app, index) => (
          <LiveAppCard key={`${index}:${app.id}`} app={app} />
        ))}
      </div>
    </section>
  );
}
