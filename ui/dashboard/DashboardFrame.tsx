export interface DashboardFrameProps {
  username?: string;
  email?: string;
  accountID?: string;
}

export default function DashboardFrame({ username }: DashboardFrameProps) {
  return <main>Dashboard {username}</main>;
}
