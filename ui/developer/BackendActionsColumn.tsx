import { Calendar, CircleAlert, CircleCheck, CircleX, Code, Server } from 'lucide-react';
import type { BackendAction, DeveloperApp } from './appRecords';
import { DenialBox } from './DenialBox';
import { actionStatus, type ActionStatus } from './reviewRules';

/** The creation date in the user's locale form; a text that is not a date is shown as it is. */
function shownDate(createdAt: string): string {
  const date = new Date(createdAt);
  return createdAt === '' || Number.isNaN(date.getTime()) ? createdAt : date.toLocaleDateString();
}

function StatusLine({ status, state }: { status: ActionStatus; state: string }) {
  if (status === 'pendingApproval') return <span className="font-mono text-[11px] tracking-widest text-yellow-400">PENDING APPROVAL</span>;
  if (status === 'approved')
    return (
      <span className="flex items-center gap-1.5 font-mono text-[11px] text-emerald-400">
        <CircleCheck aria-hidden="true" className="h-3.5 w-3.5" />
        Approved
      </span>
    );
  if (status === 'denied')
    return (
      <span className="flex items-center gap-1.5 font-mono text-[11px] text-red-400">
        <CircleX aria-hidden="true" className="h-3.5 w-3.5" />
        Denied
      </span>
    );
  return (
    <span className="flex items-center gap-1.5 font-mono text-[11px] text-yellow-400">
      <CircleAlert aria-hidden="true" className="h-3.5 w-3.5" />
      {state || 'Pending'}
    </span>
  );
}

function ActionEntry({ action, status, state }: { action: BackendAction; status: ActionStatus; state: string }) {
  return (
    <li className="flex flex-col gap-2">
      <StatusLine status={status} state={state} />
      <div className="flex flex-col gap-2 rounded-xl border border-white/10 bg-black p-4 font-mono text-xs text-[#EAEAEA]">
        <span className="flex items-center gap-2">
          <Code aria-hidden="true" className="h-3.5 w-3.5 text-[#888]" />
          <span className="text-[#888]">Entrypoint:</span>
          <span className="break-all">{action.entrypoint}</span>
        </span>
        <span className="flex items-center gap-2">
          <Calendar aria-hidden="true" className="h-3.5 w-3.5 text-[#888]" />
          <span className="text-[#888]">Created:</span>
          {shownDate(action.createdAt)}
        </span>
        {action.required_payload.length > 0 && (
          <div className="flex flex-col gap-1.5">
            <span className="text-[#888]">Required Payload:</span>
            <span className="flex flex-wrap gap-1.5">
              {action.required_payload.map((field, index) => (
                <span key={index} className="rounded border border-white/10 bg-white/5 px-2 py-0.5">
                  {field.name}: {field.type}
                </span>
              ))}
            </span>
          </div>
        )}
      </div>
    </li>
  );
}

/** "Registered Backend Actions": the denial reason, then each action of the backend. */
export function BackendActionsColumn({ app, denialReason }: { app: DeveloperApp; denialReason: string }) {
  const status = actionStatus(app);
  return (
    <section className="flex flex-col gap-4">
      <h3 className="flex items-center gap-2 font-display text-lg font-semibold text-white">
        <Server aria-hidden="true" className="h-5 w-5" />
        Registered Backend Actions
      </h3>
      {denialReason !== '' && <DenialBox reason={denialReason} />}
      {app.actions.length === 0 ? (
        <div className="rounded-xl border border-dashed border-white/10 p-6 text-center text-sm text-[#888]">No backend actions configured.</div>
      ) : (
        <ul className="flex flex-col gap-4">
          {app.actions.map((action, index) => (
            <ActionEntry key={action.actionId ?? index} action={action} status={status} state={app.authorized} />
          ))}
        </ul>
      )}
    </section>
  );
}
