export default function SignupPage() {
  return <main>Sign up</main>;
}
