import { CircleAlert, ExternalLink, EyeOff, Globe, LayoutGrid } from 'lucide-react';
import { Spinner } from '../foundation/ui';
import type { DeveloperApp } from './appRecords';
import { DenialBox } from './DenialBox';
import { FrontendStateChip } from './FrontendStateChip';
import { publicPageAddress } from './hostedPages';
import { frontendSwitch } from './reviewRules';

interface FrontendColumnProps {
  app: DeveloperApp;
  denialReason: string;
  takingLive: boolean;
  onTakeLive: () => void;
  onAskTakeOffline: () => void;
}

/** "Frontend": the live switch, the denial reason, the state chip, the path and the build. */
export function FrontendColumn({ app, denialReason, takingLive, onTakeLive, onAskTakeOffline }: FrontendColumnProps) {
  const frontend = app.frontend;
  const offer = frontend ? frontendSwitch(frontend) : null;
  return (
    <section className="flex flex-col gap-4">
      <h3 className="flex items-center gap-2 font-display text-lg font-semibold text-white">
        <LayoutGrid aria-hidden="true" className="h-5 w-5" />
        Frontend
      </h3>
      {offer === 'takeOffline' && (
        <button
          type="button"
          onClick={onAskTakeOffline}
          className="flex items-center justify-center gap-2 rounded-lg border border-red-500/50 py-2.5 font-mono text-xs text-red-400 transition-colors hover:bg-red-500/10"
        >
          <EyeOff aria-hidden="true" className="h-4 w-4" />
          Set Status to Not Live
        </button>
      )}
      {offer === 'takeLive' && (
        <button
          type="button"
          onClick={onTakeLive}
          disabled={takingLive}
          aria-busy={takingLive}
          className="flex items-center justify-center gap-2 rounded-lg border border-emerald-500/50 py-2.5 font-mono text-xs text-emerald-400 transition-colors hover:bg-emerald-500/10 disabled:cursor-not-allowed disabled:opacity-60"
        >
          {takingLive ? <Spinner /> : <Globe aria-hidden="true" className="h-4 w-4" />}
          Set Status to Live
        </button>
      )}
      {denialReason !== '' && <DenialBox reason={denialReason} />}
      {frontend ? (
        <>
          <div>
            <FrontendStateChip frontend={frontend} />
          </div>
          <div className="flex flex-col gap-3 rounded-xl border border-white/10 bg-black p-4 font-mono text-xs">
            <div className="flex flex-col gap-1">
              <span className="text-[#888]">Path</span>
              <span className="flex items-center justify-between gap-3">
                {frontend.frontend_status === 'LIVE' ? (
                  <a href={publicPageAddress(app.app_name)} className="break-all text-sky-400 underline-offset-4 hover:underline">
                    {publicPageAddress(app.app_name)}
                  </a>
                ) : (
                  <span className="break-all text-[#EAEAEA]">{frontend.frontend_path}</span>
                )}
                <ExternalLink aria-hidden="true" className="h-3.5 w-3.5 shrink-0 text-[#888]" />
              </span>
            </div>
            <div className="flex flex-col gap-1">
              <span className="text-[#888]">Build ID</span>
              <span className="break-all text-[#EAEAEA]">{frontend.build_id}</span>
            </div>
          </div>
        </>
      ) : (
        <div className="flex flex-col items-center gap-2 rounded-xl border border-dashed border-white/10 p-6 text-center">
          <CircleAlert aria-hidden="true" className="h-5 w-5 text-[#888]" />
          <span className="text-sm text-[#EAEAEA]">No frontend uploaded yet</span>
          <span className="text-xs text-[#888]">App is currently running in headless mode via terminal only.</span>
        </div>
      )}
    </section>
  );
}
