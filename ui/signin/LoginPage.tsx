export default function LoginPage() {
  return <main>Log in</main>;
}
