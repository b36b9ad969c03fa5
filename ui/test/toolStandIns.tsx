// Stand-ins for the tool views, so the frame's tests check the frame's routing without
// the tools' own requests. Use from a vi.mock factory:
//   vi.mock('../documents', async () => (await import('../test/toolStandIns')).standInFeature({ DocumentsTool: 'Notara' }));
import type { ToolViewProps } from '../foundation/tools/toolTypes';

function standInView(title: string) {
  return function StandIn({ onBack, documentToOpen, accountID }: ToolViewProps) {
    return (
      <section>
        <button type="button" onClick={onBack}>
          Back to Dashboard
        </button>
        <h1>{title}</h1>
        <p>{`account ${accountID}; document to open: ${documentToOpen ?? 'none'}`}</p>
      </section>
    );
  };
}

/** A feature module whose named exports are stand-in views titled as given. */
export function standInFeature(views: Record<string, string>) {
  return Object.fromEntries(Object.entries(views).map(([exportName, title]) => [exportName, standInView(title)]));
}
