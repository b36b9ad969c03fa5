import { settings } from '../foundation/platform';
import { showsBreadcrumb } from './toolRegistry';

interface DashboardHeaderProps {
  activeTab: string;
  /** The profile button is hidden while the start-up load runs. */
  showProfileButton: boolean;
  profilePicture: string;
  username: string;
  onHome: () => void;
  onOpenSettings: () => void;
}

export function DashboardHeader({
  activeTab,
  showProfileButton,
  profilePicture,
  username,
  onHome,
  onOpenSettings,
}: DashboardHeaderProps) {
  return (
    <header className="sticky top-0 z-40 flex h-16 shrink-0 items-center justify-between border-b border-white/10 bg-[#050505]/80 px-4 backdrop-blur-md md:px-8">
      <div className="flex min-w-0 items-center gap-3">
        {/* Accessible names start with the visible words, so a voice-control user can say what they see. */}
        <button type="button" onClick={onHome} className="flex items-center gap-3" aria-label="ZANDEL home">
          <span className="flex h-8 w-8 items-center justify-center rounded-md bg-white">
            <img src={settings.pictures.productLogo} alt="" className="h-6 w-6 opacity-80 mix-blend-multiply" />
          </span>
          <span className="font-display text-lg font-bold tracking-tight text-white">ZANDEL</span>
        </button>
        {showsBreadcrumb(activeTab) && (
          <span data-testid="breadcrumb" className="hidden items-center gap-3 md:flex">
            <span className="font-light text-white/20">/</span>
            <span className="truncate font-mono text-xs tracking-[0.2em] text-[#888] uppercase">{activeTab}</span>
          </span>
        )}
      </div>
      {showProfileButton && (
        <button
          type="button"
          onClick={onOpenSettings}
          aria-label={`${username} account settings`.trim()}
          className="flex items-center gap-3 rounded-full py-1 pr-1 pl-1 transition-colors hover:bg-white/5 md:pl-4"
        >
          <span className="hidden max-w-[12rem] truncate font-mono text-xs text-[#EAEAEA] md:inline">{username}</span>
          <img
            src={profilePicture || settings.pictures.defaultProfilePicture}
            alt="Profile"
            className="h-8 w-8 rounded-full border border-white/10 object-cover"
          />
        </button>
      )}
    </header>
  );
}
